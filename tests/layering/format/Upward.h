// A format header that reaches up into the merge engine and sideways across
// the two front ends: what the layering check must refuse.
#pragma once

#include "format/TrackLevel.h"
#include "merge/Merge.h"
#include "runtime/IoError.h"
