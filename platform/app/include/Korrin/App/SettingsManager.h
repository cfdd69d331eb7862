#pragma once

#include <QSettings>
#include <QString>

#include <string>
#include <vector>

namespace Korrin {
namespace App {

struct ISettingsManager
{
    static const std::string NAME_EMAIL_SETTINGS; // "Mail"
    static const std::string KEY_STATISTICS; // "sendStatistics"
};

// One named store of typed settings, kept as an INI file in the user's configuration folder under the organisation.
// A missing key, or one whose stored value does not read as the asked type, yields the default. Every write goes to
// disk at once, so a second store of the same name (in this or a later process) sees it. GUI thread only.
class SettingsManager
{
public:
    explicit SettingsManager(const QString& name, const QString& organisation = QStringLiteral("Korrin"));

    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    bool GetBool(const std::string& key, bool defaultValue) const;
    int GetInt(const std::string& key, int defaultValue) const;
    std::vector<unsigned char> GetBytes(const std::string& key, const std::vector<unsigned char>& defaultValue) const;

    void SetString(const std::string& key, const std::string& value);
    void SetBool(const std::string& key, bool value);
    void SetInt(const std::string& key, int value);
    void SetBytes(const std::string& key, const std::vector<unsigned char>& value);

    // The file behind the store.
    QString FileName() const;

private:
    QVariant stored(const std::string& key) const;
    void store(const std::string& key, const QVariant& value);

    mutable QSettings m_settings;
};

} // namespace App
} // namespace Korrin
