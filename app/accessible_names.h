// Russian names and descriptions of the main window's parts for screen readers.
#pragma once

class Skerrin;

void name_for_screen_readers(Skerrin& app);
