#pragma once
// How the hit grid looks and behaves as a control: before the first search the designed empty
// grid (5 × 5 cells with a fixed header row and first column), afterwards the rows of the hit
// grid model; rows 24 px high, #C0C0C0 grid lines, #3399FF selection, columns the user can widen
// and a header that sorts the rows.

class QTableView;

namespace lantaro {

class HitGridModel;

inline constexpr int kHitGridRowHeight = 24;
inline constexpr int kHitGridColumnWidth = 60;

// Sets `grid` up to show `model` from its first reset on (a search starting or ending).
void set_up_hit_grid(QTableView* grid, HitGridModel* model);

}  // namespace lantaro
