#include "Scripts/Utils/CultureInfo.h"

namespace Utils {

namespace {
CultureInfo& CurrentStorage() {
    static CultureInfo current;
    return current;
}
}  // namespace

const CultureInfo& CultureInfo::Invariant() {
    static const CultureInfo invariant;
    return invariant;
}

const CultureInfo& CultureInfo::Current() { return CurrentStorage(); }

void CultureInfo::SetCurrent(const CultureInfo& culture) { CurrentStorage() = culture; }

}  // namespace Utils
