// The preview providers' side of a preview record, for tests: a record with new sample files handed over without
// ownership, as the main window's providers do, and sample pictures of one colour.
#pragma once

#include "Preview/View.h"
#include "Types/String.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace PreviewTest {

// Like the main window's providers: a record with new sample files, handed over without ownership, removed when the
// provider goes; the compositions it was shown, in order.
template <class T> class Provider : public Preview::View<T>
{
public:
    Provider(const std::vector<QString>& paths, long long duration)
        : Message::Details::Agent("PreviewProvider")
    {
        for (const QString& path : paths) {
            texts.push_back(std::make_unique<Types::String>(path));
            auto* file = new Media::File;
            file->path = texts.back().get();
            record.files.push_back(file);
        }
        record.duration = duration;
        this->doAdd(&record, false);
    }
    ~Provider() override { remove(); }

    void pick(const T* target)
    {
        auto chain = this->previewChange(&record);
        chain.value->target = target;
    }
    void remove()
    {
        if (this->previewIsObserved(&record))
            this->doRemove(&record);
    }
    bool isTaken() const { return this->previewIsObserved(&record) && !this->previewIsOwned(&record); }

    Preview::Object<T> record;
    std::vector<const Composition::Object*> shown;
    int removals = 0;

protected:
    void compositionChanged(const Preview::Object<T>*, const Composition::Object*) override
    {
        shown.push_back(record.composition);
    }
    void previewRemoved(const Preview::Object<T>*) override { ++removals; }

private:
    std::vector<std::unique_ptr<Types::String>> texts;
};

inline QString samplePicture(const QTemporaryDir& folder, const QString& name, const QColor& colour)
{
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = folder.filePath(name);
    picture.save(path, "PNG");
    return path;
}

} // namespace PreviewTest
