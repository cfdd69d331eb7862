#pragma once

// Points the program's resources at a folder of the test's own for as long as it lives, with an empty stock titles
// folder in it (or none), and restores the previous setting after.

#include "logic/Overlay/TitleBuilders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace TitleTest {

class StockFolder
{
public:
    explicit StockFolder(bool withTitlesFolder = true)
        : saved(qgetenv("SPLICERLY_RESOURCES"))
    {
        qputenv("SPLICERLY_RESOURCES", root.path().toUtf8());
        if (withTitlesFolder)
            QDir().mkpath(Overlay::stockTitlesFolder());
    }
    ~StockFolder()
    {
        if (saved.isNull())
            qunsetenv("SPLICERLY_RESOURCES");
        else
            qputenv("SPLICERLY_RESOURCES", saved);
    }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Overlay::stockTitlesFolder() + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

private:
    QByteArray saved;
    QTemporaryDir root;
};

} // namespace TitleTest
