/*
 * Links the filter controls with the collection scene. The scene announces its categories, the
 * list is rebuilt from them, and the resulting selection goes back to the scene as its category
 * filter; the search text takes a direct path. The scene pointer stays null until setScene runs,
 * so the handlers test it first.
 */
#include "CollectionWidget.h"

#include "CollectionScenePrivate.h"
#include "CollectionView.h"
#include "ui_CollectionWidget.h"

#include "Translator/Translator.h"

#include <QEvent>
#include <QPropertyAnimation>
#include <QStyle>

namespace {

const int filtersAnimationMs = 300;

} // namespace

CollectionWidget::CollectionWidget(QWidget* parent)
    : QWidget(parent)
    , form(new Ui_CollectionWidget)
{
    form->setupUi(this);
    filtersAnimation = new QPropertyAnimation(form->filtersBox, "maximumWidth", this);
}

CollectionWidget::~CollectionWidget()
{
    // The scene goes while the view still exists. Deleting the form frees only its holder of
    // pointers: the widgets are children of the panel and go later, in the QWidget destructor.
    delete scene;
    delete form;
}

void CollectionWidget::setScene(EditorCollection::CollectionScenePrivate* collectionScene)
{
    // Call this once per panel: a second call would connect the list and the search field again,
    // and would not delete the earlier scene.
    scene = collectionScene;
    connect(scene, &EditorCollection::CollectionScenePrivate::categoriesUpdated, this,
        &CollectionWidget::updateCategoriesList);
    connect(form->categories, &QListWidget::itemSelectionChanged, this, &CollectionWidget::categoryChanges);
    connect(form->nameSearch, &QLineEdit::textChanged, this, &CollectionWidget::nameSearchEntered);
}

CollectionView* CollectionWidget::collectionView() const
{
    return form->collectionView;
}

const CollectionStyle* CollectionWidget::collectionStyle() const
{
    return form->collectionView;
}

void CollectionWidget::updateCategoriesList()
{
    if (!scene)
        return;
    const std::deque<std::string> keys = scene->categories();
    // Clearing the list loses the selection, so the row numbers are saved first.
    QList<int> selectedRows;
    for (const QModelIndex& index : form->categories->selectionModel()->selectedRows(0))
        selectedRows.append(index.row());

    form->categories->clear();
    for (const std::string& key : keys) {
        auto* row = new QListWidgetItem(Translator::translate(key));
        // The shown text is translated, so the untranslated key travels with the row for
        // categoryChanges to read.
        row->setData(Qt::UserRole, QString::fromStdString(key));
        form->categories->addItem(row);
    }

    // The list keeps its order between rebuilds, so a row number names the same category again.
    if (selectedRows.isEmpty()) {
        if (form->categories->count() > 0)
            form->categories->setCurrentRow(0);
        return;
    }
    for (int row : selectedRows) {
        // A saved row beyond the end of a shorter list is skipped.
        if (row < form->categories->count())
            form->categories->setCurrentRow(row);
    }
}

void CollectionWidget::categoryChanges()
{
    if (!scene)
        return;
    std::deque<std::string> keys;
    for (const QListWidgetItem* row : form->categories->selectedItems())
        keys.push_back(row->data(Qt::UserRole).toString().toStdString());
    scene->applyCategoriesFilter(std::move(keys));
}

void CollectionWidget::nameSearchEntered(const QString& name)
{
    if (scene)
        scene->applyNameFilter(name);
}

void CollectionWidget::switchFilters()
{
    filtersShown = !filtersShown;
    // The hint names what the next click does.
    form->switchFilters->setProperty("styleHint", filtersShown ? QStringLiteral("hide") : QStringLiteral("show"));
    // A style sheet does not react by itself to a changed property; unpolish and polish make it
    // match styleHint again.
    style()->unpolish(form->switchFilters);
    style()->polish(form->switchFilters);

    filtersAnimation->stop();
    filtersAnimation->setDuration(filtersAnimationMs);
    // Starting from the present width lets a click during a slide turn the box back from where it
    // stands: at 60 of 136 while closing, it opens from 60 to 136.
    filtersAnimation->setStartValue(form->filtersBox->width());
    filtersAnimation->setEndValue(filtersShown ? blockWidth : 0);
    filtersAnimation->start();
}

void CollectionWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        if (scene)
            scene->retranslate();
        form->retranslateUi(this);
    }
    QWidget::changeEvent(event);
}

#include "moc_CollectionWidget.cpp"
