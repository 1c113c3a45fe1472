#version 300 es
// Depth of shadow casters as seen from the light.
layout(location = 0) in vec3 a_Position;
layout(location = 3) in mat4 a_Model;         // per instance: object to world
uniform mat4 u_LightViewProj;
void main() { gl_Position = u_LightViewProj * a_Model * vec4(a_Position, 1.0); }
