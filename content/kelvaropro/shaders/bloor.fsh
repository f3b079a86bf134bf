// Blur pass, fragment stage: a 3x3 tent filter, spread by u_radius pixels; each pass over the
// snapshot of a screen under a window softens it further.
// effect: blur 2
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
uniform vec2 u_texelSize;
uniform float u_radius;
void main() {
  vec2 d = u_texelSize * u_radius;
  vec4 sum = texture2D(u_texture, v_texCoord) * 4.0;
  sum += (texture2D(u_texture, v_texCoord + vec2(d.x, 0.0)) + texture2D(u_texture, v_texCoord - vec2(d.x, 0.0)) +
          texture2D(u_texture, v_texCoord + vec2(0.0, d.y)) + texture2D(u_texture, v_texCoord - vec2(0.0, d.y))) * 2.0;
  sum += texture2D(u_texture, v_texCoord + d) + texture2D(u_texture, v_texCoord - d) +
         texture2D(u_texture, v_texCoord + vec2(d.x, -d.y)) + texture2D(u_texture, v_texCoord + vec2(-d.x, d.y));
  gl_FragColor = v_color * (sum / 16.0);
}
