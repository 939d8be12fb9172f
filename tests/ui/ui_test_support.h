#pragma once
// What window tests share: the QApplication and failure reporting of the
// dialog and modal automation into GoogleTest.
#include "platform/ui/application.h"
#include "platform/ui/testing.h"

#include <gtest/gtest.h>

namespace arven::ui::testing {

inline FailureReporter gtestReporter()
{
    return [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
};

}  // namespace arven::ui::testing
