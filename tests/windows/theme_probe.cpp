// Prints what read_system_theme() answers, for scripts/check-windows-theme.sh to compare under
// Wine.
#include "appearance/system_theme.h"

#include <cstdio>

int main() {
    std::printf("%s\n", read_system_theme().c_str());
    return 0;
}
