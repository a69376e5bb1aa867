// The mesh dump of `quorvane mesh-info`.
#include "frontend/meshinfo.h"

#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "engine3d/loader_3ds.h"
#include "engine3d/mesh.h"

namespace {

bool ReadHostFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->resize(kMeshFileLimit);
  in.read(reinterpret_cast<char*>(bytes->data()), kMeshFileLimit);
  if (in.bad()) return false;
  bytes->resize(static_cast<size_t>(in.gcount()));
  return true;
}

}  // namespace

int RunMeshInfo(const std::string& hostPath, std::ostream& out, std::ostream& err) {
  std::vector<uint8_t> bytes;
  if (!ReadHostFile(hostPath, &bytes)) {
    err << "quorvane: mesh-info: cannot read " << hostPath << "\n";
    return 1;
  }
  Mesh mesh;
  InitMesh(&mesh);
  LoadMeshFromBytes(&mesh, bytes.data(), bytes.size());

  std::unordered_map<const Vertex*, int32_t> indexOf;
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
  out.flush();
  return 0;
}
