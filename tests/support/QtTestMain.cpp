#include <gtest/gtest.h>

#include <QApplication>

// One QApplication for the whole test program: widget tests need it and the others do not mind it. Tests
// run on the offscreen platform unless the environment names another.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
