// A chooser backend for tests: keeps the arguments of every call and gives scripted answers (cancel when none is
// left).
#pragma once

#include "Korrin/Gui/StandardDialogs.h"

#include <deque>
#include <vector>

namespace DialogTest {

// One chooser call as the caller made it. What a function does not take stays empty: a call of
// getExistingDirectory has no filter and no selected filter.
struct DialogCall
{
    QString function;
    QWidget* parent = nullptr;
    QString caption;
    QString dir;
    QString filter;
    QString selectedFilter; // as passed in
    // Tells a null pointer from a pointer to an empty string, since both leave selectedFilter
    // empty.
    bool hasSelectedFilter = false;
    QFileDialog::Options options;
};

// Installs itself as the backend for as long as it lives. Two instances must not overlap, because
// the destructor resets the backend to null whichever instance was set last.
class RecordingDialogs : public Korrin::Gui::IDialogBackend
{
public:
    RecordingDialogs() { Korrin::Gui::StandardDialogs::setBackend(this); }
    ~RecordingDialogs() override { Korrin::Gui::StandardDialogs::setBackend(nullptr); }

    // The answer of the next chooser; an empty list is a cancel.
    void answer(const QStringList& paths) { m_answers.push_back(paths); }

    // A reference to the live record: a later call appends to it and may move the elements, so do
    // not hold on to one across calls.
    const std::vector<DialogCall>& calls() const { return m_calls; }

    QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options) override
    {
        return record("getOpenFileNames", parent, caption, dir, filter, selectedFilter, options);
    }
    // Takes the first path of the answer. An empty list yields an empty string, which is how a
    // cancel looks here.
    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options) override
    {
        return record("getOpenFileName", parent, caption, dir, filter, selectedFilter, options).value(0);
    }
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options) override
    {
        return record("getSaveFileName", parent, caption, dir, filter, selectedFilter, options).value(0);
    }
    QString getExistingDirectory(
        QWidget* parent, const QString& caption, const QString& dir, QFileDialog::Options options) override
    {
        return record("getExistingDirectory", parent, caption, dir, QString(), nullptr, options).value(0);
    }

private:
    // Stores the call before looking for an answer, so cancelled calls are recorded too. The
    // functions share one queue: the next answer goes to whichever chooser is called next. The
    // selected filter is read but never written back.
    QStringList record(const char* function, QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter, QString* selectedFilter, QFileDialog::Options options)
    {
        DialogCall call;
        call.function = function;
        call.parent = parent;
        call.caption = caption;
        call.dir = dir;
        call.filter = filter;
        call.hasSelectedFilter = selectedFilter != nullptr;
        call.selectedFilter = selectedFilter ? *selectedFilter : QString();
        call.options = options;
        m_calls.push_back(call);
        if (m_answers.empty())
            return QStringList();
        // Copied before the pop, which destroys the front element.
        const QStringList answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<DialogCall> m_calls;
    std::deque<QStringList> m_answers;
};

} // namespace DialogTest
