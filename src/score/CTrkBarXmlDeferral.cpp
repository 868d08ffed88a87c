/*
 * Links the deferrals of a thread through m_previous: construction pushes, destruction puts the
 * previous one back, so their lifetimes must nest.
 */
#include "score/CTrkBarXmlDeferral.h"

namespace
{
thread_local CTrkBarXmlDeferral* tCurrent = nullptr;
} // namespace

CTrkBarXmlDeferral::CTrkBarXmlDeferral() : m_previous (tCurrent) { tCurrent = this; }

CTrkBarXmlDeferral::~CTrkBarXmlDeferral() { tCurrent = m_previous; }

CTrkBarXmlDeferral* CTrkBarXmlDeferral::Current() { return tCurrent; }
