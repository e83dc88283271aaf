#include "appearance/title_bar.h"

// Desktops other than Windows draw the title bar in their own theme.
void set_dark_title_bar(QWidget&, bool) {}
