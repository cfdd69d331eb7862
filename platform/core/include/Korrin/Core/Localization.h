// Translation of keys per domain, from Qt catalogues "<locales>/<locale>/<domain>.qm" (context = the domain),
// falling back to the English catalogue and then to the key itself. Lookups are safe from any thread.
#pragma once

#include "Korrin/IRefCountable.h"

#include <boost/intrusive_ptr.hpp>
#include <string>

namespace Korrin {
namespace Core {

class ILocalizer : public virtual IRefCountable
{
public:
    virtual std::string Translate(const std::string& key) const = 0; // UTF-8; the key when there is no entry
};

class ILocalizationManager : public ILocalizer
{
public:
    using ILocalizer::Translate; // searches the registered domains in registration order
    virtual void AddDomain(const std::string& domain) = 0;
    virtual std::string Translate(const std::string& domain, const std::string& key) const = 0;
    virtual void SetLocale(const std::string& locale) = 0; // reloads every catalogue
    virtual std::string GetLocale() const = 0;
    virtual void SetLocalesPath(const std::string& utf8Folder) = 0; // reloads every catalogue
};

boost::intrusive_ptr<ILocalizationManager> GetLocalizationManager();
boost::intrusive_ptr<ILocalizer> GetLocalizationManagerForDomain(const std::string& domain);

} // namespace Core
} // namespace Korrin
