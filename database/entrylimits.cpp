// The length budget of an entry's free texts.
#include "database/entrylimits.h"

#include "database/datafile.h"

namespace {
constexpr std::size_t kShortFields = MaxDayLength + MaxMonthLength + MaxYearLength + 2 * MaxDayCountLength;
constexpr std::size_t kSeparators = 7;
}  // namespace

bool FreeTextsFit(std::size_t surname, std::size_t firstName, std::size_t kind) {
    if (surname > MaxFreeTextLength || firstName > MaxFreeTextLength || kind > MaxFreeTextLength) return false;
    const std::size_t afterSurname = firstName + kind + kShortFields + kSeparators - 1;
    return surname + 1 + afterSurname <= MaxLineLength && afterSurname <= MaxRemainderLength;
}
