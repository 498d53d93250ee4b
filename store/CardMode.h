#pragma once

// How a card (a record's edit window) opens: for a new record, on the current
// record to edit it, on a copy of the current record that is saved as a new one,
// or on the current record only to read it.
enum class CardMode { New, Edit, Copy, View };
