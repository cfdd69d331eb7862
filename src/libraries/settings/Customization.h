#pragma once

#include "Korrin/App/CustomizationManager.h"

#include <QPixmap>
#include <QString>

// The program's customization manager: the customization file is "SplicerlyCustom.ini" in the resources folder, and
// "APP_ICON" names the application icon (relative to that file's folder).
class CustomizationManagerEditor : public Korrin::App::CustomizationManager
{
public:
    CustomizationManagerEditor(int& argc, char** argv);

    QPixmap GetApplicationIcon() const override;
    Korrin::ioPath GetCustomSettingsFileName() const override;
};

// Customization values the user interface shows.
namespace Customization {

// The application title in the current locale; the first title seen for a locale is kept for the whole run.
QString applicationName();
// The support "mailto:" link, and the address alone.
QString supportMailLink();
QString supportMail();

} // namespace Customization
