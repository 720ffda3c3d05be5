"""One process per data directory, whatever the runtime folder and the session bus of a later
start: it hands over where it can reach the running process, and otherwise says why on stderr
and ends with a non-zero status, never silently and never with a second window."""

import unittest

from harness.program import ProgramTest, wait_until

UNREACHABLE_BUS = "unix:path=/nonexistent/velmora-test-bus"


class LaterStartElsewhere(ProgramTest):

    def later_start(self, bus):
        """A later start with a runtime folder of its own (as a start without XDG_RUNTIME_DIR,
        which then takes the cache folder) and, given one, a session bus of its own."""
        runtime = self.sb.root / "runtime-of-the-later-start"
        runtime.mkdir(mode=0o700)
        env = {"XDG_RUNTIME_DIR": str(runtime)}
        if bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = bus
        return self.program(**env)

    def check(self, bus, outcome):
        first, wid = self.started()
        later = self.later_start(bus)
        status = later.wait_exit()
        if outcome == "hands over":
            self.assertEqual(status, 0, later.stderr())
        else:
            self.assertNotEqual(status, 0)
            self.assertRegex(later.stderr(), r"another Velmora uses the data directory")
        self.settle()   # the time the first program would take to end after the later one
        self.assertIsNone(self.sb.x.find_window("Velmora", later.pid))
        self.assertTrue(first.running())

    def test_a_later_start_on_the_same_bus_hands_over_to_the_running_process(self):
        self.check(None, "hands over")

    def test_a_later_start_that_cannot_reach_the_running_process_says_so_and_fails(self):
        self.check(UNREACHABLE_BUS, "fails")


if __name__ == "__main__":
    unittest.main()
