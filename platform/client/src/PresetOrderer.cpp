/*
 * Sorts preset tags by a list read once from a JSON file. Create always returns an orderer: when
 * the file or its list can not be used, the list stays empty and Order leaves the tags as they
 * were.
 */
#include "Korrin/ClientAPI/PresetStorage.h"

#include "PresetFile.h"

#include "Korrin/RefCountedObject.h"

#include <glog/logging.h>

#include <algorithm>

namespace Korrin {
namespace ClientAPI {

namespace {

const std::string kOrder = "order";

class Orderer final : public RefCountedObject<IPresetOrderer>
{
public:
    explicit Orderer(std::vector<std::string> order)
        : m_order(std::move(order))
    { }

    // Listed tags come first in list order, then the unlisted ones in their given order. With the
    // list c, a, c and the tags a, b, c the result is c, a, b: the second search drops the
    // repeated c.
    void Order(std::vector<std::string>& tags) const override
    {
        std::vector<std::string> ordered;
        ordered.reserve(tags.size());
        for (const std::string& tag : m_order)
            if (std::find(tags.begin(), tags.end(), tag) != tags.end()
                && std::find(ordered.begin(), ordered.end(), tag) == ordered.end())
                ordered.push_back(tag);
        for (const std::string& tag : tags)
            if (std::find(m_order.begin(), m_order.end(), tag) == m_order.end())
                ordered.push_back(tag);
        tags.swap(ordered);
    }

private:
    const std::vector<std::string> m_order;
};

} // namespace

boost::intrusive_ptr<IPresetOrderer> PresetOrderer::Create(const Korrin::ioPath& orderFile)
{
    std::vector<std::string> order;
    Core::Property root;
    if (ReadPresetFile(orderFile, "preset order", root)) {
        const Core::Property& list = root[kOrder];
        if (list.GetType() != Core::Property::TypeArray) {
            LOG(ERROR) << "The preset order " << orderFile.utf8string() << " has no \"" << kOrder << "\" list";
        } else {
            // Entries that are not strings are passed over without a message.
            for (std::size_t i = 0; i < list.Count(); ++i)
                if (list[i].IsString())
                    order.push_back(list[i].GetString());
        }
    }
    return new Orderer(std::move(order));
}

} // namespace ClientAPI
} // namespace Korrin
