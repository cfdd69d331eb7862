/*
 * Keeps typed settings in a per-user INI file through QSettings. The setters all go through store,
 * which writes to disk at once, and the getters through stored. Since the INI format holds text, a
 * value may come back as a string where a bool or int was set; each getter therefore accepts
 * certain types and gives the caller's default for the rest.
 */
#include "Korrin/App/SettingsManager.h"

namespace Korrin {
namespace App {

const std::string ISettingsManager::NAME_EMAIL_SETTINGS = "Mail";
const std::string ISettingsManager::KEY_STATISTICS = "sendStatistics";

namespace {

QString qtKey(const std::string& key)
{
    return QString::fromUtf8(key.data(), int(key.size()));
}

} // namespace

SettingsManager::SettingsManager(const QString& name, const QString& organisation)
    : m_settings(QSettings::IniFormat, QSettings::UserScope, organisation, name)
{
    // Set before any access, so that non-ASCII text is read and written as UTF-8.
    m_settings.setIniCodec("UTF-8");
}

QString SettingsManager::FileName() const
{
    return m_settings.fileName();
}

QVariant SettingsManager::stored(const std::string& key) const
{
    return m_settings.value(qtKey(key));
}

void SettingsManager::store(const std::string& key, const QVariant& value)
{
    m_settings.setValue(qtKey(key), value);
    // Writes now rather than at Qt's next chance, so a later crash does not lose the change.
    m_settings.sync();
}

std::string SettingsManager::GetString(const std::string& key, const std::string& defaultValue) const
{
    const QVariant value = stored(key);
    // Qt reads an INI value with unquoted commas as a string list, which has no single text to
    // give.
    if (!value.isValid() || value.type() == QVariant::ByteArray || value.type() == QVariant::StringList)
        return defaultValue;
    const QByteArray utf8 = value.toString().toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

bool SettingsManager::GetBool(const std::string& key, bool defaultValue) const
{
    const QVariant value = stored(key);
    if (value.type() == QVariant::Bool)
        return value.toBool();
    // The INI file keeps every value as text.
    const QString text = value.toString();
    // Only these exact lower-case words count; "1" or "True" gives the default.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return defaultValue;
}

int SettingsManager::GetInt(const std::string& key, int defaultValue) const
{
    const QVariant value = stored(key);
    if (value.type() == QVariant::Int)
        return value.toInt();
    if (value.type() != QVariant::String)
        return defaultValue;
    bool ok = false;
    // The whole text must be a number within int: "12" gives 12, while "12x" or "99999999999"
    // clears ok and gives the default.
    const int number = value.toString().toInt(&ok);
    return ok ? number : defaultValue;
}

std::vector<unsigned char> SettingsManager::GetBytes(
    const std::string& key, const std::vector<unsigned char>& defaultValue) const
{
    const QVariant value = stored(key);
    // Text under the key is not converted. A stored empty array is a value and gives an empty
    // vector, not the default.
    if (value.type() != QVariant::ByteArray)
        return defaultValue;
    const QByteArray bytes = value.toByteArray();
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.constData());
    return std::vector<unsigned char>(begin, begin + bytes.size());
}

void SettingsManager::SetString(const std::string& key, const std::string& value)
{
    store(key, QString::fromUtf8(value.data(), int(value.size())));
}

void SettingsManager::SetBool(const std::string& key, bool value)
{
    store(key, value);
}

void SettingsManager::SetInt(const std::string& key, int value)
{
    store(key, value);
}

void SettingsManager::SetBytes(const std::string& key, const std::vector<unsigned char>& value)
{
    // Qt marks byte arrays in the INI text, so their type survives a restart and GetBytes
    // recognises it.
    store(key, QByteArray(reinterpret_cast<const char*>(value.data()), int(value.size())));
}

} // namespace App
} // namespace Korrin
