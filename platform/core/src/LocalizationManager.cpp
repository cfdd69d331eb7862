/*
 * Translates keys through Qt catalogues, one set for each domain, and falls back from the current
 * locale to English and then to the key itself. Catalogues load when a domain is added or first
 * looked up, and load again when the locale or the folder changes. One shared mutex guards all of
 * the manager's state: lookups share it, while loading and changes hold it exclusively. A domain
 * localizer merely passes its fixed domain on to the process-wide manager.
 */
#include "Korrin/Core/Localization.h"
#include "Korrin/RefCountedObject.h"

#include <QString>
#include <QTranslator>

#include <glog/logging.h>

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace Korrin {
namespace Core {

namespace {

const char kFallbackLocale[] = "en";

// The catalogues of one domain: the current locale's and the English one.
struct Catalogue
{
    std::unique_ptr<QTranslator> current;
    std::unique_ptr<QTranslator> fallback;
};

// Methods ending in Locked expect the caller to hold m_mutex exclusively and do not lock it
// themselves.
class LocalizationManager final : public RefCountedObject<ILocalizationManager>
{
public:
    std::string Translate(const std::string& key) const override
    {
        // The list is copied so that the lock is free again before Lookup, which takes it itself
        // and may need it exclusively.
        std::vector<std::string> domains;
        {
            std::shared_lock<std::shared_mutex> lock(m_mutex);
            domains = m_domains;
        }
        for (const std::string& domain : domains) {
            std::string text;
            if (Lookup(domain, key, text))
                return text;
        }
        return key;
    }

    std::string Translate(const std::string& domain, const std::string& key) const override
    {
        std::string text;
        return Lookup(domain, key, text) ? text : key;
    }

    void AddDomain(const std::string& domain) override
    {
        std::unique_lock<std::shared_mutex> lock(m_mutex);
        // A repeated domain is ignored. The order of registration is the order in which
        // Translate(key) searches, so the first domain with a translation wins.
        for (const std::string& known : m_domains)
            if (known == domain)
                return;
        m_domains.push_back(domain);
        LoadLocked(domain);
    }

    void SetLocale(const std::string& locale) override
    {
        std::unique_lock<std::shared_mutex> lock(m_mutex);
        m_locale = locale;
        // Every catalogue depends on the locale, so all are read again before the lock is released
        // and no lookup sees a mixture.
        ReloadLocked();
    }

    std::string GetLocale() const override
    {
        std::shared_lock<std::shared_mutex> lock(m_mutex);
        return m_locale;
    }

    void SetLocalesPath(const std::string& utf8Folder) override
    {
        std::unique_lock<std::shared_mutex> lock(m_mutex);
        m_localesPath = utf8Folder;
        ReloadLocked();
    }

private:
    // A domain nobody registered is loaded on its first lookup.
    bool Lookup(const std::string& domain, const std::string& key, std::string& text) const
    {
        {
            // The usual path. The search itself also runs under the lock, because a reload would
            // destroy the translators in use.
            std::shared_lock<std::shared_mutex> lock(m_mutex);
            const auto found = m_catalogues.find(domain);
            if (found != m_catalogues.end())
                return Find(found->second, domain, key, text);
        }
        // A shared lock cannot be upgraded, so it was released first. Another thread may have
        // loaded the domain in between, hence the second check.
        std::unique_lock<std::shared_mutex> lock(m_mutex);
        const Catalogue& catalogue = m_catalogues.count(domain) ? m_catalogues.at(domain) : LoadLocked(domain);
        return Find(catalogue, domain, key, text);
    }

    static bool Find(const Catalogue& catalogue, const std::string& domain, const std::string& key, std::string& text)
    {
        // The current locale goes first. An empty translation counts as missing, so a text not yet
        // translated appears in English.
        for (const QTranslator* translator : { catalogue.current.get(), catalogue.fallback.get() }) {
            if (!translator)
                continue;
            // The domain doubles as the Qt context, so a catalogue's entries must be stored under
            // a context of that same name.
            const QString found = translator->translate(domain.c_str(), key.c_str());
            if (!found.isEmpty()) {
                text = found.toStdString();
                return true;
            }
        }
        return false;
    }

    // With the folder "/loc", the locale "de" and the domain "core" this loads "/loc/de/core.qm".
    // Null means no folder is set or the file did not load.
    std::unique_ptr<QTranslator> LoadFile(const std::string& locale, const std::string& domain) const
    {
        if (m_localesPath.empty())
            return nullptr;
        auto translator = std::make_unique<QTranslator>();
        const QString folder = QString::fromStdString(m_localesPath) + "/" + QString::fromStdString(locale);
        if (!translator->load(QString::fromStdString(domain), folder, QString(), ".qm"))
            return nullptr;
        return translator;
    }

    const Catalogue& LoadLocked(const std::string& domain) const
    {
        Catalogue catalogue;
        catalogue.current = LoadFile(m_locale, domain);
        // For English itself the current catalogue is already the fallback, so the file is not
        // loaded twice.
        if (m_locale != kFallbackLocale)
            catalogue.fallback = LoadFile(kFallbackLocale, domain);
        if (!catalogue.current && !catalogue.fallback && !m_localesPath.empty())
            VLOG(1) << "No catalogue for the domain " << domain << " under " << m_localesPath;
        // The entry is stored even when neither file loaded, which spares later lookups another
        // try until the next reload. The reference stays valid while the caller holds the lock.
        return m_catalogues[domain] = std::move(catalogue);
    }

    void ReloadLocked()
    {
        // The names are gathered first because clear() empties the map they come from. Domains
        // that were only looked up, never added, are thus reloaded too.
        std::vector<std::string> loaded;
        for (const auto& entry : m_catalogues)
            loaded.push_back(entry.first);
        m_catalogues.clear();
        for (const std::string& domain : loaded)
            LoadLocked(domain);
    }

    mutable std::shared_mutex m_mutex;
    std::string m_localesPath;
    std::string m_locale = kFallbackLocale;
    std::vector<std::string> m_domains;
    // Mutable because the const Lookup fills it on a domain's first use.
    mutable std::map<std::string, Catalogue> m_catalogues;
};

class DomainLocalizer final : public RefCountedObject<ILocalizer>
{
public:
    DomainLocalizer(boost::intrusive_ptr<ILocalizationManager> manager, std::string domain)
        : m_manager(std::move(manager))
        , m_domain(std::move(domain))
    { }

    std::string Translate(const std::string& key) const override { return m_manager->Translate(m_domain, key); }

private:
    // The counted reference keeps the manager alive as long as this localizer exists.
    boost::intrusive_ptr<ILocalizationManager> m_manager;
    std::string m_domain;
};

} // namespace

boost::intrusive_ptr<ILocalizationManager> GetLocalizationManager()
{
    // One manager for the whole process; the reference taken here keeps it alive to the end.
    static const boost::intrusive_ptr<ILocalizationManager> manager(new LocalizationManager);
    return manager;
}

boost::intrusive_ptr<ILocalizer> GetLocalizationManagerForDomain(const std::string& domain)
{
    return new DomainLocalizer(GetLocalizationManager(), domain);
}

} // namespace Core
} // namespace Korrin
