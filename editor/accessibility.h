#pragma once

// Gives the editing widget an accessible interface of this program's own. The component's
// stock interface counts characters from the start of the document on every UI update (a Left
// arrow at the end of 100 MB: 0.6 s). Call after the first editing widget exists: factories
// installed later are asked first.
void install_editor_accessibility();
