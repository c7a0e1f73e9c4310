// Transports: ships of a [TRANSPORT] type carrying up to 18 ground units of
// their nation. A passenger walks to a shore cell next to the transport
// (calling it over when it lies off that shore) and leaves the map into the
// cargo list; an unloading transport sails next to the target and puts its
// passengers, last aboard first, on free land around itself.
#pragma once

#include <cstdint>

struct Unit;

// Order 149 in front of the passenger's orders: boarding transport oid.
// Refused (false) for a unit not on the ground, aboard, dead or a
// building, and for a transport that is not one, is another nation's,
// dying or full, or with the order pool full.
bool GoOnBoard(Unit& u, int transport, int priority);
void GoOnBoardLink(Unit& u);

// Order 110 in front of the transport's orders: unloading at (x, y).
// Refused (false) unless u is a live transport with a passenger and (x, y)
// is a map cell free in LLock.
bool UnloadAt(Unit& u, int x, int y);
void UnloadLink(Unit& u);

// A map cell free in LMap whose land area is region.
bool IsFreeRegionCell(int x, int y, uint8_t region);
// Whether one of the eight shore points around the transport's anchor (three
// cells straight out, two diagonally) is a free cell of the area.
bool HasShoreCellNear(const Unit& transport, uint8_t region);
// The boarding cell for the passenger: in the first of the rings 1..3 around
// the transport that has one, the free cell of the passenger's area nearest
// to it.
bool FindShoreCell(const Unit& transport, const Unit& passenger, int& x, int& y);
