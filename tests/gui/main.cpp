// Entry of the window tests: one QApplication on the offscreen platform.
#include "gui/ui/About.h"
#include "gui/util/WindowHelpers.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    SetAboutAction(&ShowAboutWindow); // as the program registers it at start-up
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
