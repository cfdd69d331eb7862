// StepMaker: the directions of the timeline's keyboard steps (the arrow keys, in the order Left, Up, Right, Down).
#pragma once

class StepMaker
{
public:
    enum Direction { Left = 0, Up = 1, Right = 2, Down = 3 };
};
