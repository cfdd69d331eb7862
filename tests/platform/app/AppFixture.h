#pragma once

#include "Korrin/App/Application.h"
#include "Korrin/App/CustomizationManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <boost/make_shared.hpp>

// A resources folder in a temporary directory, made the framework's resources root for the test's lifetime, and a
// customization read from "Test.ini" in it.
class ResourcesFixture
{
public:
    ResourcesFixture()
    {
        previous = qgetenv("SPLICERLY_RESOURCES");
        qputenv("SPLICERLY_RESOURCES", dir.path().toUtf8());
        QDir(dir.path()).mkpath("resources");
    }
    ~ResourcesFixture()
    {
        qputenv("SPLICERLY_RESOURCES", previous);
        application()->SetCustomizationManager({});
    }

    // Writes <root>/resources/<relative>.
    void write(const QString& relative, const QByteArray& content) const
    {
        const QString path = dir.path() + "/resources/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

    class TestCustomization : public Korrin::App::CustomizationManager
    {
    public:
        using CustomizationManager::CustomizationManager;
        Korrin::ioPath GetCustomSettingsFileName() const override { return "Test.ini"; }
    };

    // Reads Test.ini (write it first) and hands the customization to the application object.
    boost::shared_ptr<TestCustomization> customize() const
    {
        int argc = 0;
        auto manager = boost::make_shared<TestCustomization>(argc, nullptr);
        manager->InitSettings();
        application()->SetCustomizationManager(manager);
        return manager;
    }

    static Korrin::App::Application* application()
    {
        return qobject_cast<Korrin::App::Application*>(QCoreApplication::instance());
    }

    QTemporaryDir dir;

private:
    QByteArray previous;
};
