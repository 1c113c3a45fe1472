#version 300 es
// Depth of shadow casters as seen from the light.
layout(location = 0) in vec3 a_Position;
uniform mat4 u_Model;
uniform mat4 u_LightViewProj;
void main() { gl_Position = u_LightViewProj * u_Model * vec4(a_Position, 1.0); }
