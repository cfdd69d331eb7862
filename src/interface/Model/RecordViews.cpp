// The message views of playbacks, tasks, capture records and count-downs, compiled once for every file that uses them.
#include "Capture/View.h"
#include "Playback/View.h"
#include "Task/View.h"

template class Message::View<Playback::Object>;
template class Message::View<Task::Object>;
template class Message::View<Capture::Audio>;
template class Message::View<Capture::CountDown>;
