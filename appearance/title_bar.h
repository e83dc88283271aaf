// The colour of the window's title bar, which the window manager draws: dark with the dark
// palette and light with the light one where the system lets a program choose (Windows 10 20H1
// and later); elsewhere the desktop's own.
#pragma once

class QWidget;

void set_dark_title_bar(QWidget& window, bool dark);
