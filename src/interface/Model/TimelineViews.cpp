// The message views of timelines, clips and their document state, compiled once for every file that uses them.
#include "State/View.h"
#include "Timeline/ViewBases.h"

template class Message::View<Timeline::Object>;
template class Message::View<Timeline::Clip>;
template class Message::View<State::Object<Timeline::Object>>;
template class Message::View<State::LoadState<Timeline::Object>>;
template class Message::View<State::ExportState<Timeline::Object>>;
