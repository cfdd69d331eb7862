#pragma once

#include "Message/Publisher.h"
#include "Model/ViewBase.h"
#include "State/ExportState.h"
#include "State/LoadState.h"
#include "State/Object.h"
#include "State/Requests.h"
#include "Timeline/Object.h"

// The document state of timelines is the only one the program has; its views are compiled once, in the model_views
// library, not in every file that uses them.
extern template class Message::View<State::Object<Timeline::Object>>;
extern template class Message::View<State::LoadState<Timeline::Object>>;
extern template class Message::View<State::ExportState<Timeline::Object>>;

namespace State {

namespace Details {

template <class T> class ObjectViewBase : protected Message::View<Object<T>>
{
    SPLICERLY_VIEW_BASE(state, Object<T>)
};

template <class T> class LoadStateViewBase : protected Message::View<LoadState<T>>
{
    SPLICERLY_VIEW_BASE(loadState, LoadState<T>)
};

template <class T> class ExportStateViewBase : protected Message::View<ExportState<T>>
{
    SPLICERLY_VIEW_BASE(exportState, ExportState<T>)
};

} // namespace Details

// Reads the document state and sends the four state requests: fill in the document as the request's object and
// publish it; the project-state controller answers.
template <class T>
class View : public Details::ObjectViewBase<T>,
             public Message::Publisher<SaveLoad<T>, UndoRedo<T>, CopyPaste<T>, Transaction<T>>
{
};

template <class T> class LoadStateView : public Details::LoadStateViewBase<T>
{
};

template <class T> class ExportStateView : public Details::ExportStateViewBase<T>
{
};

} // namespace State
