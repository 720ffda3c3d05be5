#include <cstdio>

int main() {
    std::fputs("velmora: the window arrives with the shell layer\n", stderr);
    return 1;
}
