// Draws the thumbnails of the stock transitions: each preset, as the catalogue gives it its values, turned into its
// settings record by the settings factory and rendered half-way by the processing layer's renderer between two
// pictures drawn here (a green hill under a blue sky, a dark sun in an orange evening). Writes <output
// folder>/<name>.png, the name being the preset's key without blanks, and transitions.qrc, which lists every picture
// under its key. The same catalogue gives the same bytes on any machine and in any build.
//
// Usage: transition_previews <output folder>

#include "logic/Transition/Catalogue.h"
#include "logic/Transition/SettingsFactory.h"

#include "Message/Publisher.h"
#include "Message/Subscriber.h"
#include "Transition/SettingsMessages.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/ImplNames.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

const QSize previewSize(160, 90);

// Asks for the settings record of one transition, as the composition does, and keeps it.
class RecordRequest : public Message::Publisher<Transition::Details::SettingsRequest>,
                      public Message::Subscriber<Transition::Details::SettingsNotification>
{
public:
    explicit RecordRequest(const Transition::Object* transition)
        : Message::Details::Agent("TransitionPreviews")
    {
        subscribe(transition);
        publish(Transition::Details::SettingsRequest(transition));
    }
    void notify(const Transition::Details::SettingsNotification& reply) override { record.reset(reply.settings); }

    std::unique_ptr<Korrin::Proc::Settings> record;
};

// The two pictures every thumbnail crosses between.
QImage scene(bool second)
{
    QImage image(previewSize, QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, second ? QColor(250, 190, 90) : QColor(60, 120, 220));
    sky.setColorAt(1, second ? QColor(170, 60, 40) : QColor(190, 230, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    if (second) {
        painter.setBrush(QColor(40, 40, 60));
        painter.drawEllipse(QPointF(w * 0.68, h * 0.42), w * 0.17, w * 0.17);
        painter.setBrush(QColor(90, 30, 30));
        painter.drawRect(QRectF(0, h * 0.8, w, h * 0.2));
    } else {
        painter.setBrush(QColor(40, 140, 60));
        painter.drawPolygon(QPolygonF({ QPointF(-w * 0.1, h), QPointF(w * 0.35, h * 0.3), QPointF(w * 0.8, h) }));
        painter.setBrush(QColor(250, 250, 240));
        painter.drawEllipse(QPointF(w * 0.78, h * 0.22), w * 0.06, w * 0.06);
    }
    return image;
}

boost::intrusive_ptr<Korrin::Proc::IDataVideo> frameOf(const QImage& image)
{
    auto frame
        = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, image.width(), image.height(), 1, 1);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame->GetData(0) + y * frame->GetLineSize(0), image.constScanLine(y),
            static_cast<size_t>(image.width()) * 4);
    return frame;
}

QImage draw(const Korrin::Proc::Settings& record, Korrin::Proc::IDataVideo& first, Korrin::Proc::IDataVideo& second)
{
    const auto effect = Korrin::Core::CoreManager::Instance()->GetEffectFactory()->CreateVideoTransitionEffect(
        record.GetClassId(), Korrin::Proc::ImplNames::DEFAULT);
    if (!effect)
        return QImage();
    effect->Initialize(record);
    const auto half = effect->Render(first, second, 0.5);
    return QImage(half->GetData(0), static_cast<int>(half->GetWidth()), static_cast<int>(half->GetHeight()),
        half->GetLineSize(0), QImage::Format_RGB32)
        .copy();
}

} // namespace

int main(int argc, char** argv)
{
    // The pictures are committed, so every machine must draw the same bytes. Qt's drawing, which some renderers use,
    // picks code for the processor's features when its library loads, and its paths round differently: the tool runs
    // itself again held to what every x86-64 processor has (SSE2). The renderers' own wide-vector paths give the same
    // bytes as their plain ones.
    const char* const beyondTheBaseline
        = "sse3 ssse3 fma sse4.1 sse4.2 movbe popcnt aes avx f16c rdrnd bmi hle avx2 bmi2 rtm avx512f avx512dq rdseed "
          "avx512ifma avx512pf avx512er avx512cd sha avx512bw avx512vl avx512vbmi avx512vbmi2 gfni vaes avx512vnni "
          "avx512bitalg avx512vpopcntdq avx5124nniw avx5124fmaps";
    const char* const disabled = std::getenv("QT_NO_CPU_FEATURE");
    if (!disabled || std::strcmp(disabled, beyondTheBaseline) != 0) {
        if (setenv("QT_NO_CPU_FEATURE", beyondTheBaseline, 1) == 0)
            execv("/proc/self/exe", argv);
        std::fprintf(stderr, "transition_previews: can not run again with the common processor features: %s\n",
            std::strerror(errno));
        return 1;
    }
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: transition_previews <output folder>\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(output.path())) {
        std::fprintf(stderr, "transition_previews: can not make %s\n", argv[1]);
        return 1;
    }
    Transition::SettingsFactory factory;
    const auto first = frameOf(scene(false));
    const auto second = frameOf(scene(true));
    QString qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n"
                  "<!-- The thumbnails of the stock transitions, made by src/tools/TransitionPreviews.cpp; each under "
                  "its preset key. -->\n<qresource prefix=\"/transitions\">\n";
    for (const Transition::CatalogueEntry& entry : Transition::catalogue()) {
        const std::unique_ptr<Transition::Object> preset = entry.create();
        entry.assign(*preset);
        RecordRequest request(preset.get());
        const QImage picture = request.record ? draw(*request.record, *first, *second) : QImage();
        const QString key = QString::fromStdString(entry.name);
        const QString file = QString(key).remove(' ') + ".png";
        if (picture.isNull() || !picture.save(output.filePath(file), "PNG")) {
            std::fprintf(stderr, "transition_previews: no picture for %s\n", entry.name.c_str());
            return 1;
        }
        qrc += QString("    <file alias=\"%1\">%2</file>\n").arg(key.toHtmlEscaped(), file);
    }
    qrc += "</qresource>\n</RCC>\n";
    QFile list(output.filePath("transitions.qrc"));
    if (!list.open(QIODevice::WriteOnly) || list.write(qrc.toUtf8()) < 0) {
        std::fprintf(stderr, "transition_previews: can not write the resource list\n");
        return 1;
    }
    // Every entry of the catalogue has its picture: one without stopped the tool above.
    return 0;
}
