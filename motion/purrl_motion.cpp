// The delegate's motion: it keeps the pace plan in its fields and the jump plan in `jump_plan`,
// and asks the motion model about them once per frame.

#include "appearance/purrl.h"
#include "motion/jumps.h"
#include "motion/pacing.h"

namespace purrl {

double Purrl::_ease(double value) { return motion::ease(value); }

void Purrl::_make_pace_plan() {
    const motion::PacePlan plan = motion::draw_pace_plan(random_);
    slow_start = plan.slow_start;
    slow_duration = plan.slow_duration;
    burst_duration = plan.burst_duration;
    pre_distance = plan.pre_distance;
    slow_distance = plan.slow_distance;
    burst_distance = plan.burst_distance;
}

double Purrl::_paced_progress(double progress) const { return motion::paced_progress(pace_plan(), progress); }

double Purrl::_paced_rate(double progress) const { return motion::paced_rate(pace_plan(), progress); }

double Purrl::_bubble_alpha(double progress) { return motion::bubble_alpha(progress); }

// Needs this appearance's pace plan: the jumps keep out of its slow phase.
motion::JumpPlan Purrl::_make_jump_plan() { return motion::draw_jump_plan(pace_plan(), random_); }

double Purrl::_jump_height(double progress) const { return motion::jump_height(jump_plan, progress); }

motion::Pose Purrl::_cat_pose(double progress) const { return motion::cat_pose(jump_plan, progress); }

double Purrl::_hop_lift(double progress) const { return motion::hop_lift(jump_plan, progress); }

motion::HopMoment Purrl::_hop_moment(double progress) const { return motion::hop_moment(jump_plan, progress); }

motion::PacePlan Purrl::pace_plan() const {
    return {slow_start, slow_duration, burst_duration, pre_distance, slow_distance, burst_distance};
}

}  // namespace purrl
