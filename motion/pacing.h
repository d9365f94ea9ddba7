#pragma once

// How far along its crossing the cat is, and how visible the speech bubble is, as functions of
// progress (the fraction of the run elapsed, 0 to 1).

#include "motion/motion_types.h"

namespace purrl {
class Random;
}

namespace purrl::motion {

// Smoothstep: 0 to 1 over [0, 1] with slope 0 at both ends. Does not clamp.
double ease(double value);

// Draws one appearance's pace plan: slow_start, slow_duration, burst_duration, the factor that
// gives pre_distance, slow_distance, burst_distance, in that order.
PacePlan draw_pace_plan(Random& random);

// The travelled fraction of the crossing: approach, slow phase, burst and finish, each eased.
double paced_progress(const PacePlan& plan, double progress);

// How fast the travelled fraction grows at `progress`: its slope, in crossings per whole run.
double paced_rate(const PacePlan& plan, double progress);

// Hidden, fading in, fully shown, fading out.
double bubble_alpha(double progress);

}  // namespace purrl::motion
