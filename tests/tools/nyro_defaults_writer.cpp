// Writes the settings file at argv[1] over and over, each time with a larger note, until killed.
#include "platform/linux/config/NyroJsonDefaults.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    NyroJsonDefaults defaults(QString::fromLocal8Bit(argv[1]));
    for (int i = 0;; ++i) {
        defaults.setString(QStringLiteral("nyro.note"), QString(1000 + i % 5000, QChar(u'a' + i % 26)));
        defaults.setInteger(QStringLiteral("nyro.compactWidth"), i);
        defaults.sync();
        // Announced once a file is there to keep whole, however slowly a loaded machine got this far.
        if (i == 0) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}
