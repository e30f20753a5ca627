#pragma once
// For the display library's tests: one Qt application object for the whole test program
// (widgets or GUI only), created before the first test and deleted after the last.

#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>

namespace internal {

class QtTestEnvironment : public testing::Environment {
public:
    explicit QtTestEnvironment(bool widgets) : widgets_(widgets) {}
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "zel_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app_ = widgets_ ? new QApplication(argc, argv) : new QGuiApplication(argc, argv);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    bool widgets_;
    QGuiApplication* app_ = nullptr;
};

inline testing::Environment* add_qt_test_environment(bool widgets)
{
    return testing::AddGlobalTestEnvironment(new QtTestEnvironment(widgets));
}

}  // namespace internal
