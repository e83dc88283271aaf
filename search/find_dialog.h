// The find and replace dialog: a small window of its own beside the main window. Any number may
// be open at once; each reads its own two fields and all act on the one editing area, sharing
// its selection and the one find mark.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

class QGridLayout;
class QLineEdit;
class QObject;
class QWidget;
class TextArea;

// The find mark's colours, the same in both palettes.
inline constexpr const char* find_match_background = "#e0a96d";
inline constexpr const char* find_match_foreground = "#000000";

// What a find dialog needs of the program.
struct FindContext {
    QWidget* window = nullptr;    // the main window, which the dialog stands over
    QObject* lifetime = nullptr;  // the dialog never outlives this, even where the window does
    TextArea* area = nullptr;     // the editing area all the dialogs act on
    // The palette's colours at the moment of opening: a later palette leaves an open dialog
    // as it is.
    QString background;
    QString text;
    // A modal information box over `owner`.
    std::function<void(QWidget* owner, const QString& title, const QString& text)> information_box;
    // Whether an edit of so many bytes may take long (then it shows the wait cursor).
    std::function<bool(std::int64_t bytes)> may_be_long;
    // Runs after replace all has put in the new text: its refreshes.
    std::function<void()> replaced_all;
};

class FindDialog {
  public:
    // Opens a further dialog over `context.window`. The window owns the object: both go when
    // the window closes.
    static FindDialog* open(FindContext context);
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

    // Replace all puts matches less than this many bytes apart into one edit, while its new text
    // stays within `replace_edit_size` bytes.
    std::size_t replace_join_gap = 256;
    std::size_t replace_edit_size = 64 * 1024;

  private:
    explicit FindDialog(FindContext context);
    // Puts the dialog, not yet shown, beside the main window.
    void place();
    // The seams of the constructor: the grid, its two rows of fields, its row of buttons.
    QGridLayout* create_grid();
    void create_fields(QGridLayout& grid, const QString& background, const QString& text);
    void create_buttons(QGridLayout& grid, const QString& background);
    FindContext context;
    TextArea& area;
};
