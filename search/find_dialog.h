// The find and replace dialog: a small window of its own beside the main window. Any number may
// be open at once; each reads its own two fields and all act on the one editing area, sharing
// its selection and the one find mark.
#pragma once

class QGridLayout;
class QLineEdit;
class QString;
class QWidget;
class Skerrin;

// The find mark's colours, the same in both palettes.
inline constexpr const char* find_match_background = "#e0a96d";
inline constexpr const char* find_match_foreground = "#000000";

class FindDialog {
  public:
    // Opens a further dialog over the main window of `app`. The window owns the object: both go
    // when the window closes.
    static FindDialog* open(Skerrin& app);
    FindDialog(const FindDialog&) = delete;
    FindDialog& operator=(const FindDialog&) = delete;

    QWidget* dialog = nullptr;
    QLineEdit* find_entry = nullptr;
    QLineEdit* replace_entry = nullptr;
    QWidget* btn_frame = nullptr;

    // The three buttons' routines.
    void find_next();
    void replace_current();
    void replace_all();

  private:
    explicit FindDialog(Skerrin& app);
    // The seams of the constructor: the grid, its two rows of fields, its row of buttons.
    QGridLayout* create_grid();
    void create_fields(QGridLayout& grid, const QString& background, const QString& text);
    void create_buttons(QGridLayout& grid, const QString& background);
    Skerrin& app;
};
