// placeholder until the string utilities land
namespace Qvpf {}
