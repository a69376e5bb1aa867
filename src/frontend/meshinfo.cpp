// The mesh dump of `quorvane mesh-info`.
#include "frontend/meshinfo.h"

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "engine3d/loader_3ds.h"
#include "engine3d/mesh.h"
#include "frontend/device_file_warnings.h"
#include "frontend/echo.h"
#include "frontend/input_file.h"
#include "handheld/files.h"

// The dump goes to out while warnings and errors go to err, so a caller can pipe the dump without
// filtering it. Nothing reaches out before the load has ended, and the final flush decides between
// 0 and 1.
int RunMeshInfo(const std::string& hostPath, std::ostream& out, std::ostream& err) {
  std::string bytes, error;
  const frontend::InputStatus read =
      frontend::ReadInputFile(hostPath, kMeshFileLimit, frontend::Overflow::Cut, &bytes, &error);
  if (read != frontend::InputStatus::Ok) {
    err << "quorvane: mesh-info: " << error << "\n";
    return frontend::ExitStatusFor(read);
  }
  Mesh mesh;
  InitMesh(&mesh);
  handheld::ClearDeviceFileProblems();
  // The switch is not tied to this mesh, so it goes back on right after the load and before the
  // out-of-memory return; otherwise later device file opens would find it still off.
  handheld::SetCreateMissingFiles(false);
  const LoadStatus loaded = LoadMeshFromBytes(&mesh, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  handheld::SetCreateMissingFiles(true);
  if (loaded == LoadStatus::OutOfMemory) {
    err << "quorvane: mesh-info: out of memory while loading " << frontend::EchoText(hostPath, frontend::kEchoPathChars)
        << "\n";
    return 1;
  }
  err << frontend::DeviceFileWarnings();  // a texture that is not there changes the mapping printed

  // Faces hold vertex pointers, and this map turns them back into array indexes. It must be full
  // before the first face is printed, because operator[] gives 0 for a pointer it does not hold.
  std::unordered_map<const Vertex*, int32_t> indexOf;
  errno = 0;  // a stream that fails keeps no reason of its own; the failed write's errno is the best one
  out << "vertices " << mesh.vertexCount << " faces " << mesh.faceCount << "\n";
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    const Vertex* v = mesh.vertices[i];
    indexOf.emplace(v, i);
    out << "v " << v->localX << ' ' << v->localY << ' ' << v->localZ << "\n";
  }
  for (int32_t j = 0; j < mesh.faceCount; ++j) {
    const Face* f = mesh.faces[j];
    out << 'f';
    for (const VertexRef* corner : f->corners) out << ' ' << indexOf[corner->vertex];
    out << ' ' << f->normalX << ' ' << f->normalY << ' ' << f->normalZ;
    for (const VertexRef* corner : f->corners) out << ' ' << corner->u << ' ' << corner->v;
    out << "\n";
  }
  FreeMesh(&mesh);
  // A failed stream stays failed, so this one test covers each earlier write as well as what was
  // still buffered.
  if (!out.flush()) {
    const int code = errno;
    err << "quorvane: mesh-info: cannot write the output" << (code != 0 ? std::string(": ") + std::strerror(code) : "")
        << "\n";
    return 1;
  }
  return 0;
}
