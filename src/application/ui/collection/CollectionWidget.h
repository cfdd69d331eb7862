// CollectionWidget: the panel in which the user browses a collection: on the left a filters box (the category list,
// and under it the name search with its clear button), on the right the thumbnail grid of its collection scene, and
// between them a thin toggle that slides the filters box shut and open. The first category is selected as soon as the
// list first fills; the grid shows the tiles of the selected category whose names contain the search text. The panel
// owns its scene and deletes it first when it goes. GUI thread only.
#pragma once

#include <QWidget>

class CollectionStyle;
class CollectionView;
class QPropertyAnimation;
class Ui_CollectionWidget;

namespace EditorCollection {
class CollectionScenePrivate;
}

class CollectionWidget : public QWidget
{
    Q_OBJECT
    // The width to which the filters box opens; the style sheet may set it.
    Q_PROPERTY(int filtersBlockWidth READ filtersBlockWidth WRITE setFiltersBlockWidth)

public:
    explicit CollectionWidget(QWidget* parent = nullptr);
    ~CollectionWidget() override;

    // Takes the scene (the panel deletes it) and connects it with the category list and the search field.
    void setScene(EditorCollection::CollectionScenePrivate* scene);

    CollectionView* collectionView() const;
    const CollectionStyle* collectionStyle() const;

    int filtersBlockWidth() const { return blockWidth; }
    void setFiltersBlockWidth(int width) { blockWidth = width; }
    bool filtersVisible() const { return filtersShown; }

public slots:
    void updateCategoriesList();
    void categoryChanges();
    void nameSearchEntered(const QString& name);
    void switchFilters();

protected:
    void changeEvent(QEvent* event) override;

private:
    Ui_CollectionWidget* form;
    bool filtersShown = true;
    int blockWidth = 136; // the form's own width of the box, for a panel without a style sheet
    QPropertyAnimation* filtersAnimation;
    EditorCollection::CollectionScenePrivate* scene = nullptr;
};
