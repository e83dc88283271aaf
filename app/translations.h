#pragma once

// Loads Qt's own Russian translations, so standard buttons and dialogs speak Russian. Returns
// whether they were found.
bool install_russian_translations();
