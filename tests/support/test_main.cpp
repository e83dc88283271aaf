// One binary for the unit and widget tests: a QApplication on the offscreen platform unless the
// environment names another one, so widget tests never need a display.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The screen of 1280 x 900 that CTest gives the tests too (Qt's default offscreen screen,
    // 800 x 600, is smaller than the first window).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" SKERRIN_SOURCE_DIR "/tests/support/offscreen_screen.json");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
