// Where the main window's icon comes from.
#pragma once

#include <QIcon>
#include <QString>

// The window icon, looked for in this order:
//  1. `my_icon.ico` in `working_dir` (a relative name, as the program has always read it);
//  2. `my_icon.ico` beside the program, where the Windows install puts it;
//  3. the program's own icon in the hicolor theme of the prefix it is installed in
//     (`<program_dir>/../share/icons/hicolor/<N>x<N>/apps/`), as the Linux package lays it out.
// A place whose file is missing, a directory or no usable image is passed over. Gives a null
// icon when none of them has one.
QIcon find_window_icon(const QString& working_dir, const QString& program_dir);

// The icon's name in the freedesktop icon theme, also the name of the menu entry.
inline constexpr const char* icon_theme_name = "ru.skerrin.Skerrin";
