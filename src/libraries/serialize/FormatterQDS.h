#pragma once

#include "serialize/IFormatter.h"
#include "serialize/XmlWriter.h"

#include <QByteArray>
#include <QString>

namespace Serialize {
class IContentReceiver;
}

// Writes the token stream of the graph writer as an XML archive into the caller's (empty) byte array. Pictures go to
// the content receiver, and the archive holds the names it returns. The document is complete once the formatter has
// been deleted. With a drain, the document goes to it a piece at a time instead (see XmlWriter).
class FormatterQDS final : public Serialize::IFormatter
{
public:
    FormatterQDS(QByteArray& bytes, Serialize::IContentReceiver& receiver, Serialize::XmlWriter::Drain drain = {});
    ~FormatterQDS() override;

    void write(void const* address) override; // throws: raw addresses belong to the text logger
    void write(bool const& value) override;
    void write(int const& value) override;
    void write(unsigned int const& value) override;
    void write(long long const& value) override;
    void write(unsigned long long const& value) override;
    void write(double const& value) override;
    void write(std::string const& value) override;
    void write(Types::String const* value) override;
    void write(Types::Image const* value) override;
    void write(Serialize::Name const& token) override;
    void write(Serialize::BodyStart const& token) override;
    void write(Serialize::BodyEnd const& token) override;
    void write(Serialize::ObjectRef const& token) override;
    void write(Serialize::ArrayStart const& token) override;
    void write(Serialize::ArrayEnd const& token) override;
    void write(Serialize::ItemStart const& token) override;
    void write(Serialize::ItemEnd const& token) override;

private:
    template <class T> void element(T const& value, QString const& fallbackName = QString());
    void closeElement();

    QString m_pendingName;
    Serialize::XmlWriter m_writer;
    Serialize::IContentReceiver* m_receiver;
};
