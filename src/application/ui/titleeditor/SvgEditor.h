#pragma once

#include "AbstractItemEditor.h"

#include <QPointer>

#include <memory>

#include "KQt/Scene/Decorator/RotateDecorator.h"
#include "KQt/Scene/TitleSvgItem.h"

class Ui_SvgColorPanel;

// The item editor of animated SVG title items (type 2): the picture shown frozen at the moment the title is fully
// shown, in a resize decorator with corner handles that keep the aspect and a rotate decorator. Its one page sets the
// colour of the non-text elements. The SVG text is stored as it was built from; the colour lives in the outline.
class SvgEditor : public AbstractItemEditor
{
    Q_OBJECT
public:
    explicit SvgEditor(QObject* parent = nullptr);
    ~SvgEditor() override;

    QGraphicsItem* editorItem() override;
    QGraphicsObject* decorator() override;
    void retranslate() override;
    void load(const Overlay::Item& item) override;
    Overlay::Item store() override;
    QWidget* textSettingsPage() const override { return nullptr; }
    QWidget* colorSettingsPage() const override { return m_colorPage; }
    void reset() override;

    TitleSvgItem* svgItem() const { return m_svgItem; }
    Ui_SvgColorPanel& colorPanel() const { return *m_form; }

public slots:
    void updatePanel();

private:
    void changeColor(const QColor& color, bool report);

    std::unique_ptr<Ui_SvgColorPanel> m_form;
    QPointer<QWidget> m_colorPage;
    QPointer<TitleSvgItem> m_svgItem;
    QPointer<RotateDecorator> m_decorator;
    QSizeF m_placedIn; // the scene size the item was built for
};
