// The depth-of-field blur. The picture has no depth, so a band across its middle is in focus and
// the blur grows toward the top, the far side, by "_FarBlurScale" and toward the bottom, the near
// side, by "_NearBlurScale"; "_FocusPower" is the blur at the edges, in source pixels per pass.
// Passes 0 and 1 sample rings turned against each other, so that any number of rounds blurs
// evenly. With _TESTDOF the blur shows in red instead.
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _FocusPower;
uniform float _FarBlurScale;
uniform float _NearBlurScale;
in vec2 v_Uv;
out vec4 o_Color;

float BlurAmount() {
    float fromFocus = (v_Uv.y - 0.5) * 2.0;
    float scale = fromFocus > 0.0 ? _FarBlurScale : _NearBlurScale;
    // A band around the middle stays sharp, and the blur eases in beyond it.
    return clamp(smoothstep(0.15, 1.0, abs(fromFocus)) * scale, 0.0, 1.0);
}

vec4 Ring(vec2 first, vec2 second) {
    float amount = BlurAmount();
    vec2 reach = _MainTex_TexelSize.xy * _FocusPower * amount;
    vec4 sum = texture(_MainTex, v_Uv) * 2.0;
    sum += texture(_MainTex, v_Uv + first * reach);
    sum += texture(_MainTex, v_Uv - first * reach);
    sum += texture(_MainTex, v_Uv + second * reach);
    sum += texture(_MainTex, v_Uv - second * reach);
    sum += texture(_MainTex, v_Uv + first * reach * 0.5) * 1.5;
    sum += texture(_MainTex, v_Uv - first * reach * 0.5) * 1.5;
    sum += texture(_MainTex, v_Uv + second * reach * 0.5) * 1.5;
    sum += texture(_MainTex, v_Uv - second * reach * 0.5) * 1.5;
    vec4 blurred = sum / 12.0;
#ifdef _TESTDOF
    blurred = mix(blurred, vec4(1.0, 0.0, 0.0, 1.0), amount * 0.6);
#endif
    return blurred;
}

@pass Across
void main() {
    o_Color = Ring(vec2(1.0, 0.0), vec2(0.0, 1.0));
}

@pass Diagonal
void main() {
    o_Color = Ring(vec2(0.7071, 0.7071), vec2(-0.7071, 0.7071));
}
