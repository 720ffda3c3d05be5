"""The program test harness."""
