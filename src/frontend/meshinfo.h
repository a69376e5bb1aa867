// `quorvane mesh-info FILE`: what the 3D engine reads from a mesh file on the host, after the same
// loading and texture mapping as the 3D test (the texture comes from the device root already set).
//
// Output: "vertices V faces F", then "v localX localY localZ" per vertex in array order, then
// "f i0 i1 i2 normalX normalY normalZ u0 v0 u1 v1 u2 v2" per face (i0-i2: the corners' vertex indexes);
// every number is the engine's Fixed integer. Like the engine, only the first 819,200 bytes are read.
// It only reads: a texture missing from the device root is not created there, and is warned about
// on err, as every device file the 3D test needs and cannot use.
// Returns 0; 1 with one line on err when the file cannot be read or the output cannot be written
// (out failed: a full disk, a closed descriptor); 2 when FILE is no file at all (a folder).
#pragma once
#include <ostream>
#include <string>

int RunMeshInfo(const std::string& hostPath, std::ostream& out, std::ostream& err);
