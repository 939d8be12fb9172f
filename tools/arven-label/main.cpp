// arven-label: the label preview on the command line (see label_tool.h).
#include "platform/ui/application.h"
#include "tools/arven-label/label_tool.h"

#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    // Pictures only: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    arven::ui::ensureApplication();
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return arven::tools::runLabelTool(args, out, err);
}
