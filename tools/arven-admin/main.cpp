// arven-admin: adds, changes, drops and lists a plant's logins (see
// admin_tool.h for the commands).
#include "tools/arven-admin/admin_tool.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    arven::tools::StandardInputPasswords passwords;
    return arven::tools::runAdmin(QCoreApplication::arguments().mid(1), passwords, out, err);
}
